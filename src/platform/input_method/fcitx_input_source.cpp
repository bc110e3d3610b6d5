#include "fcitx_input_source.h"

#include "latin_layouts.h"
#include "quick_call.h"

#include <QDBusArgument>
#include <QTimer>
#include <string_view>

namespace wordlark::input_method {

namespace {

constexpr const char* controllerPath = "/controller";
constexpr const char* controllerInterface = "org.fcitx.Fcitx.Controller1";
constexpr std::string_view keyboardPrefix = "keyboard-";
// Fcitx 5 settles a newly focused window's input method a few milliseconds
// after the window has the keyboard.
constexpr int settleMilliseconds = 40;

QDBusMessage controllerCall(const char* method)
{
    return QDBusMessage::createMethodCall(FcitxInputSource::serviceName, controllerPath,
                                          controllerInterface, method);
}

std::optional<QString> stringReply(const QDBusConnection& bus, const QDBusMessage& call)
{
    const auto reply = callQuickly(bus, call);
    if (!reply || reply->isEmpty() || reply->first().typeId() != QMetaType::QString)
        return std::nullopt;
    return reply->first().toString();
}

} // namespace

FcitxInputSource::FcitxInputSource(QDBusConnection bus, xkb::LatinLayouts& layouts)
    : m_bus(std::move(bus)), m_layouts(layouts)
{
}

std::optional<InputSourcePort::SourceId> FcitxInputSource::currentSource()
{
    // Empty before any window has used Fcitx.
    const auto name = stringReply(m_bus, controllerCall("CurrentInputMethod"));
    if (!name || name->isEmpty())
        return std::nullopt;
    return name->toStdString();
}

std::vector<InputSourcePort::SourceId> FcitxInputSource::enabledSources()
{
    const auto group = stringReply(m_bus, controllerCall("CurrentInputMethodGroup"));
    if (!group)
        return {};
    // The group's default layout, then its items: (input method, layout).
    const auto reply = callQuickly(m_bus, controllerCall("InputMethodGroupInfo") << *group);
    if (!reply || reply->size() != 2 || !reply->at(1).canConvert<QDBusArgument>())
        return {};
    const auto items = qvariant_cast<QDBusArgument>(reply->at(1));
    if (items.currentSignature() != "a(ss)")
        return {};
    std::vector<SourceId> sources;
    items.beginArray();
    while (!items.atEnd()) {
        QString name;
        QString layout;
        items.beginStructure();
        items >> name >> layout;
        items.endStructure();
        if (!name.isEmpty())
            sources.push_back(name.toStdString());
    }
    items.endArray();
    return sources;
}

bool FcitxInputSource::isAsciiCapable(const SourceId& source)
{
    if (!source.starts_with(keyboardPrefix))
        return false;
    // Layout names hold no dash; variant names may ("alt-intl").
    const std::string_view rest = std::string_view(source).substr(keyboardPrefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos)
        return m_layouts.isLatin(rest);
    return m_layouts.isLatin(rest.substr(0, dash), rest.substr(dash + 1));
}

bool FcitxInputSource::isSelectCapable(const SourceId& source)
{
    return !source.empty();
}

void FcitxInputSource::select(const SourceId& source)
{
    // Selections keep their order: one interval for all of them.
    QTimer::singleShot(settleMilliseconds, &m_pendingSelections, [this, source] {
        // Fcitx does not take the method in front as a no-op: under a shared
        // input state it hands the window another window's state instead.
        if (currentSource() == source)
            return;
        callWithoutWaiting(m_bus,
                           controllerCall("SetCurrentIM") << QString::fromStdString(source));
    });
}

} // namespace wordlark::input_method
