#include "sway_input_source.h"

#include "sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>

namespace wordlark::wayland {

SwayInputSource::SwayInputSource(std::optional<std::string> socketPath)
    : m_socketPath(std::move(socketPath))
{
}

SwayInputSource::~SwayInputSource() = default;

std::optional<InputSourcePort::SourceId> SwayInputSource::currentSource()
{
    const auto all = keyboards();
    const Keyboard* keyboard = mainKeyboard(all);
    if (keyboard == nullptr || keyboard->activeLayout >= keyboard->layouts.size())
        return std::nullopt;
    return std::to_string(keyboard->activeLayout) + ":" + keyboard->layouts[keyboard->activeLayout];
}

std::vector<InputSourcePort::SourceId> SwayInputSource::enabledSources()
{
    const auto all = keyboards();
    std::vector<SourceId> sources;
    if (const Keyboard* keyboard = mainKeyboard(all)) {
        for (std::size_t layout = 0; layout < keyboard->layouts.size(); ++layout)
            sources.push_back(std::to_string(layout) + ":" + keyboard->layouts[layout]);
    }
    return sources;
}

bool SwayInputSource::isAsciiCapable(const SourceId& source)
{
    const auto all = keyboards();
    const Keyboard* keyboard = mainKeyboard(all);
    if (keyboard == nullptr)
        return false;
    const auto layout = layoutOf(source, *keyboard);
    return layout && describesLatinLayout(keyboard->layouts[*layout]);
}

bool SwayInputSource::isSelectCapable(const SourceId& source)
{
    const auto all = keyboards();
    const Keyboard* keyboard = mainKeyboard(all);
    return keyboard != nullptr && layoutOf(source, *keyboard).has_value();
}

void SwayInputSource::select(const SourceId& source)
{
    const auto all = keyboards();
    const Keyboard* keyboard = mainKeyboard(all);
    if (keyboard == nullptr)
        return;
    const auto layout = layoutOf(source, *keyboard);
    if (!layout)
        return;
    // Every keyboard is told: sway switches those that have the layout even
    // when another, such as a single-layout virtual keyboard, lacks it.
    const std::string command = "input type:keyboard xkb_switch_layout " + std::to_string(*layout);
    // The reply is not examined: a refused switch leaves the keyboard as it was.
    SwayIpc(*m_socketPath).request(SwayIpc::MessageType::runCommand, command);
}

std::vector<SwayInputSource::Keyboard> SwayInputSource::keyboards()
{
    std::vector<Keyboard> found;
    if (!m_socketPath)
        return found;
    const auto reply = SwayIpc(*m_socketPath).request(SwayIpc::MessageType::getInputs);
    if (!reply)
        return found;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reply->data(), qsizetype(reply->size())));
    for (const QJsonValue& value : document.array()) {
        const QJsonObject input = value.toObject();
        if (input.value("type").toString() != "keyboard")
            continue;
        Keyboard keyboard;
        for (const QJsonValue& name : input.value("xkb_layout_names").toArray())
            keyboard.layouts.push_back(name.toString().toStdString());
        keyboard.activeLayout =
            static_cast<std::uint32_t>(input.value("xkb_active_layout_index").toInt(0));
        if (!keyboard.layouts.empty())
            found.push_back(std::move(keyboard));
    }
    return found;
}

const SwayInputSource::Keyboard*
SwayInputSource::mainKeyboard(const std::vector<Keyboard>& keyboards)
{
    const Keyboard* main = nullptr;
    for (const Keyboard& keyboard : keyboards) {
        if (main == nullptr || keyboard.layouts.size() > main->layouts.size())
            main = &keyboard;
    }
    return main;
}

std::optional<std::uint32_t> SwayInputSource::layoutOf(const SourceId& source,
                                                       const Keyboard& keyboard)
{
    const std::size_t colon = source.find(':');
    if (colon == std::string::npos || colon == 0)
        return std::nullopt;
    std::uint32_t layout = 0;
    const auto [end, problem] = std::from_chars(source.data(), source.data() + colon, layout);
    if (problem != std::errc() || end != source.data() + colon ||
        layout >= keyboard.layouts.size() || keyboard.layouts[layout] != source.substr(colon + 1))
        return std::nullopt;
    return layout;
}

// Sway reports a layout by its description only. The description leads, in
// xkeyboard-config's registry, to the layout's names, from which xkbcommon
// builds the very keymap sway built. Reading the seat's keymap from a
// wl_keyboard instead would give the keymap of whichever keyboard typed last,
// often a single-layout virtual one.
bool SwayInputSource::describesLatinLayout(const std::string& description)
{
    if (!m_registry)
        m_registry = std::make_unique<LayoutRegistry>();
    const auto names = m_registry->find(description);
    return names && m_latinLayouts.isLatin(names->layout, names->variant);
}

} // namespace wordlark::wayland
