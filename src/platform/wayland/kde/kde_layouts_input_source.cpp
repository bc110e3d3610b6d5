#include "kde_layouts_input_source.h"

#include "quick_call.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace wordlark::wayland {

namespace {

constexpr const char* layoutsPath = "/Layouts";
constexpr const char* layoutsInterface = "org.kde.KeyboardLayouts";

QDBusMessage layoutsCall(const char* method)
{
    return QDBusMessage::createMethodCall(KdeLayoutsInputSource::serviceName, layoutsPath,
                                          layoutsInterface, method);
}

} // namespace

KdeLayoutsInputSource::KdeLayoutsInputSource(QDBusConnection bus) : m_bus(std::move(bus)) {}

std::optional<InputSourcePort::SourceId> KdeLayoutsInputSource::currentSource()
{
    const auto all = layouts();
    if (!all)
        return std::nullopt;
    const auto active = activeLayout();
    if (!active || *active >= all->size())
        return std::nullopt;
    return idOf(*active, (*all)[*active]);
}

std::vector<InputSourcePort::SourceId> KdeLayoutsInputSource::enabledSources()
{
    std::vector<SourceId> sources;
    if (const auto all = layouts()) {
        for (std::uint32_t index = 0; index < all->size(); ++index)
            sources.push_back(idOf(index, (*all)[index]));
    }
    return sources;
}

bool KdeLayoutsInputSource::isAsciiCapable(const SourceId& source)
{
    const auto all = layouts();
    if (!all)
        return false;
    const auto index = indexOf(source, *all);
    return index && m_latinLayouts.isLatin((*all)[*index].name, (*all)[*index].variant);
}

bool KdeLayoutsInputSource::isSelectCapable(const SourceId& source)
{
    const auto all = layouts();
    return all && indexOf(source, *all).has_value();
}

void KdeLayoutsInputSource::select(const SourceId& source)
{
    const auto all = layouts();
    if (!all)
        return;
    const auto index = indexOf(source, *all);
    if (!index)
        return;
    // Waited for, briefly, so that the layout is in place for the panel's
    // first key; a refused switch leaves the keyboard as it was.
    input_method::callQuickly(m_bus, layoutsCall("setLayout") << *index);
}

std::optional<std::vector<KdeLayoutsInputSource::Layout>> KdeLayoutsInputSource::layouts()
{
    // (short name, variant, display name) for each layout, in KWin's order.
    const auto reply = input_method::callQuickly(m_bus, layoutsCall("getLayoutsList"));
    if (!reply || reply->size() != 1 || !reply->first().canConvert<QDBusArgument>())
        return std::nullopt;
    const auto list = qvariant_cast<QDBusArgument>(reply->first());
    if (list.currentSignature() != "a(sss)")
        return std::nullopt;
    std::vector<Layout> found;
    list.beginArray();
    while (!list.atEnd()) {
        QString name;
        QString variant;
        QString displayName;
        list.beginStructure();
        list >> name >> variant >> displayName;
        list.endStructure();
        found.push_back({name.toStdString(), variant.toStdString()});
    }
    list.endArray();
    return found;
}

std::optional<std::uint32_t> KdeLayoutsInputSource::activeLayout()
{
    const auto reply = input_method::callQuickly(m_bus, layoutsCall("getLayout"));
    if (!reply || reply->size() != 1 || reply->first().typeId() != QMetaType::UInt)
        return std::nullopt;
    return reply->first().toUInt();
}

InputSourcePort::SourceId KdeLayoutsInputSource::idOf(std::uint32_t index, const Layout& layout)
{
    SourceId id = std::to_string(index) + ":" + layout.name;
    if (!layout.variant.empty())
        id += "(" + layout.variant + ")";
    return id;
}

std::optional<std::uint32_t> KdeLayoutsInputSource::indexOf(const SourceId& source,
                                                            const std::vector<Layout>& layouts)
{
    for (std::uint32_t index = 0; index < layouts.size(); ++index) {
        if (idOf(index, layouts[index]) == source)
            return index;
    }
    return std::nullopt;
}

} // namespace wordlark::wayland
