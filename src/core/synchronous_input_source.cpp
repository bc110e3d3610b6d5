/*
 * Builds the complete answer from the four virtual questions and calls done before returning, so
 * the subscription handed back is empty.
 */
#include "synchronous_input_source.h"

namespace wordlark {

Subscription SynchronousInputSource::readSources(SourcesHandler done)
{
    Sources sources{.current = currentSource(), .enabled = {}};
    for (SourceId& id : enabledSources()) {
        // Both flags are asked before the id is moved from.
        const bool ascii = isAsciiCapable(id);
        const bool selectable = isSelectCapable(id);
        sources.enabled.push_back({std::move(id), ascii, selectable});
    }
    done(sources);
    return {};
}

} // namespace wordlark
