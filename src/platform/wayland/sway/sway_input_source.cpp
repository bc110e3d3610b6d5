#include "sway_input_source.h"

#include "sway_ipc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <charconv>
#include <utility>

namespace wordlark::wayland {

SwayInputSource::SwayInputSource(std::optional<std::string> socketPath)
{
    if (socketPath)
        m_ipc = std::make_unique<SwayIpc>(std::move(*socketPath));
}

SwayInputSource::~SwayInputSource() = default;

Subscription SwayInputSource::readSources(SourcesHandler done)
{
    if (!m_ipc) {
        done(Sources{});
        return {};
    }
    auto pending = std::make_shared<SourcesHandler>(std::move(done));
    m_ipc->request(
        SwayIpc::MessageType::getInputs, {},
        [this, waiting = std::weak_ptr<SourcesHandler>(pending)](const SwayIpc::Reply& reply) {
            // Kept even when the reader has gone: select() goes by it.
            m_keyboard = reply ? mainKeyboardIn(*reply) : std::nullopt;
            const auto handler = waiting.lock();
            if (handler && *handler)
                (*handler)(sourcesOf(m_keyboard));
        });
    return Subscription([pending] { *pending = nullptr; });
}

void SwayInputSource::select(const SourceId& source)
{
    if (!m_ipc)
        return;
    if (m_keyboard) {
        switchTo(source);
        return;
    }
    m_ipc->request(SwayIpc::MessageType::getInputs, {},
                   [this, source](const SwayIpc::Reply& reply) {
                       m_keyboard = reply ? mainKeyboardIn(*reply) : std::nullopt;
                       switchTo(source);
                   });
}

void SwayInputSource::switchTo(const SourceId& source)
{
    if (!m_keyboard)
        return;
    const auto layout = layoutOf(source, *m_keyboard);
    if (!layout)
        return;
    // Every keyboard is told: sway switches those that have the layout even
    // when another, such as a single-layout virtual keyboard, lacks it.
    const std::string command = "input type:keyboard xkb_switch_layout " + std::to_string(*layout);
    // The reply is not examined: a refused switch leaves the keyboard as it
    // was, which the next read shows.
    m_ipc->request(SwayIpc::MessageType::runCommand, command, {});
}

std::optional<SwayInputSource::Keyboard> SwayInputSource::mainKeyboardIn(const std::string& inputs)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(inputs.data(), qsizetype(inputs.size())));
    std::optional<Keyboard> main;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject input = value.toObject();
        if (input.value("type").toString() != "keyboard")
            continue;
        Keyboard keyboard;
        for (const QJsonValue& name : input.value("xkb_layout_names").toArray())
            keyboard.layouts.push_back(name.toString().toStdString());
        keyboard.activeLayout =
            static_cast<std::uint32_t>(input.value("xkb_active_layout_index").toInt(0));
        if (!main || keyboard.layouts.size() > main->layouts.size())
            main = std::move(keyboard);
    }
    if (main && main->layouts.empty())
        return std::nullopt;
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

InputSourcePort::SourceId SwayInputSource::idOf(const Keyboard& keyboard, std::uint32_t layout)
{
    return std::to_string(layout) + ":" + keyboard.layouts[layout];
}

InputSourcePort::Sources SwayInputSource::sourcesOf(const std::optional<Keyboard>& keyboard)
{
    Sources sources;
    if (!keyboard)
        return sources;
    if (keyboard->activeLayout < keyboard->layouts.size())
        sources.current = idOf(*keyboard, keyboard->activeLayout);
    for (std::uint32_t layout = 0; layout < keyboard->layouts.size(); ++layout)
        sources.enabled.push_back({.id = idOf(*keyboard, layout),
                                   .asciiCapable = describesLatinLayout(keyboard->layouts[layout]),
                                   .selectCapable = true});
    return sources;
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
