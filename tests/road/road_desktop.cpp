/*
 * Sets a road up in order: keyboard, prompt file, desktop preparation, then the program, which is
 * not started when the preparation fails.
 */
#include "road_desktop.h"

namespace wordlark::test {

Road::Road(const std::string& layouts) : keyboard(roadDesktop().keyboard(layouts))
{
    program.writePrompt("greeting.md", roadPromptText);
    started = roadDesktop().prepare(program) && program.start();
}

bool Road::openPanel(const WaylandTargetWindow& front)
{
    return roadDesktop().pressHotKey(*keyboard, program) && roadDesktop().waitForPanel(front);
}

} // namespace wordlark::test
