#include "kde_keyboard_layouts.h"

#include "quick_call.h"

#include <QDBusArgument>
#include <QDBusMessage>

namespace wordlark::wayland {

namespace {

constexpr const char* layoutsPath = "/Layouts";
constexpr const char* layoutsInterface = "org.kde.KeyboardLayouts";

QDBusMessage layoutsCall(const char* method)
{
    return QDBusMessage::createMethodCall(KdeKeyboardLayouts::serviceName, layoutsPath,
                                          layoutsInterface, method);
}

} // namespace

KdeKeyboardLayouts::KdeKeyboardLayouts(QDBusConnection bus) : m_bus(std::move(bus)) {}

std::optional<std::vector<KdeKeyboardLayouts::Layout>> KdeKeyboardLayouts::layouts()
{
    // (short name, variant, display name) for each layout.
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

std::optional<std::uint32_t> KdeKeyboardLayouts::activeLayout()
{
    const auto reply = input_method::callQuickly(m_bus, layoutsCall("getLayout"));
    if (!reply || reply->size() != 1 || reply->first().typeId() != QMetaType::UInt)
        return std::nullopt;
    return reply->first().toUInt();
}

void KdeKeyboardLayouts::setActiveLayout(std::uint32_t index)
{
    input_method::callQuickly(m_bus, layoutsCall("setLayout") << index);
}

} // namespace wordlark::wayland
