#include "kde_keyboard_layouts.h"

#include "log_categories.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QPointer>

namespace wordlark::wayland {

namespace {

constexpr const char* layoutsPath = "/Layouts";
constexpr const char* layoutsInterface = "org.kde.KeyboardLayouts";
// KWin answers within milliseconds; the bound only ends the wait on a hung
// KWin, as KwinScripting's does.
constexpr int replyMilliseconds = 1000;

QDBusMessage layoutsCall(const char* method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(KdeKeyboardLayouts::serviceName, layoutsPath,
                                                       layoutsInterface, method);
    // Only a running KWin has layouts.
    call.setAutoStartService(false);
    return call;
}

// (short name, variant, display name) for each layout; none for another answer.
std::optional<std::vector<KdeKeyboardLayouts::Layout>> layoutsIn(const QDBusMessage& reply)
{
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.size() != 1 || !arguments.first().canConvert<QDBusArgument>())
        return std::nullopt;
    const auto list = qvariant_cast<QDBusArgument>(arguments.first());
    if (list.currentSignature() != "a(sss)")
        return std::nullopt;
    std::vector<KdeKeyboardLayouts::Layout> found;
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

std::optional<std::uint32_t> indexIn(const QDBusMessage& reply)
{
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.size() != 1 || arguments.first().typeId() != QMetaType::UInt)
        return std::nullopt;
    return arguments.first().toUInt();
}

} // namespace

KdeKeyboardLayouts::KdeKeyboardLayouts(QDBusConnection bus)
    : m_bus(std::move(bus)),
      m_watcher(QString::fromLatin1(serviceName), m_bus, QDBusServiceWatcher::WatchForOwnerChange)
{
    if (!m_bus.isConnected())
        return;
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                serviceOwnerChanged(newOwner);
            });
    // Any sender's signals reach the slots, which keep the owner's: naming
    // the service here would make Qt ask the bus for its owner and wait.
    m_bus.connect(QString(), layoutsPath, layoutsInterface, QStringLiteral("layoutChanged"), this,
                  SLOT(layoutChanged(uint, QDBusMessage)));
    m_bus.connect(QString(), layoutsPath, layoutsInterface, QStringLiteral("layoutListChanged"),
                  this, SLOT(layoutListChanged(QDBusMessage)));
    // Asked after subscribing: KWin's answers and signals come in the order
    // it sent them, so the last one heard is the layouts as they are.
    fetch();
}

KdeKeyboardLayouts::~KdeKeyboardLayouts() = default;

void KdeKeyboardLayouts::setActiveLayout(std::uint32_t index)
{
    if (!m_bus.isConnected())
        return;
    m_active = index;
    ++m_switchesUnderWay;
    ask(layoutsCall("setLayout") << index, [this](const QDBusMessage& reply) {
        const QList<QVariant> arguments = reply.arguments();
        const bool switched = reply.type() == QDBusMessage::ReplyMessage && fromOwner(reply) &&
                              arguments.size() == 1 && arguments.first().toBool();
        if (!switched)
            fetchActive();
        switchHandled();
    });
}

Subscription KdeKeyboardLayouts::whenSwitched(std::function<void()> done)
{
    if (m_switchesUnderWay == 0) {
        done();
        return {};
    }
    const std::uint64_t waiter = m_nextWaiter++;
    m_waitingForSwitches.emplace(waiter, std::move(done));
    return Subscription([self = QPointer(this), waiter] {
        if (self)
            self->m_waitingForSwitches.erase(waiter);
    });
}

void KdeKeyboardLayouts::switchHandled()
{
    if (--m_switchesUnderWay > 0)
        return;
    // A call back may wait for switches again: it goes in a fresh list.
    auto waiting = std::exchange(m_waitingForSwitches, {});
    for (auto& [waiter, done] : waiting)
        done();
}

void KdeKeyboardLayouts::layoutChanged(uint index, const QDBusMessage& message)
{
    if (m_owner && !m_owner->isEmpty() && message.service() == *m_owner)
        m_active = index;
}

void KdeKeyboardLayouts::layoutListChanged(const QDBusMessage& message)
{
    if (m_owner && !m_owner->isEmpty() && message.service() == *m_owner)
        fetch();
}

void KdeKeyboardLayouts::serviceOwnerChanged(const QString& newOwner)
{
    m_owner = newOwner;
    m_layouts.reset();
    m_active.reset();
    if (!newOwner.isEmpty())
        fetch();
}

void KdeKeyboardLayouts::fetch()
{
    ask(layoutsCall("getLayoutsList"), [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && fromOwner(reply))
            m_layouts = layoutsIn(reply);
    });
    fetchActive();
}

void KdeKeyboardLayouts::fetchActive()
{
    ask(layoutsCall("getLayout"), [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && fromOwner(reply))
            m_active = indexIn(reply);
    });
}

bool KdeKeyboardLayouts::fromOwner(const QDBusMessage& message)
{
    // Until the bus has said who owns the service, the first to answer does.
    if (!m_owner)
        m_owner = message.service();
    return !m_owner->isEmpty() && message.service() == *m_owner;
}

void KdeKeyboardLayouts::ask(const QDBusMessage& call,
                             std::function<void(const QDBusMessage&)> handler)
{
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, replyMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, member = call.member(), handler = std::move(handler)] {
                watcher->deleteLater();
                if (watcher->isError())
                    logCallFailure(lcKde, "keyboard layouts: " + member.toStdString(),
                                   watcher->error());
                handler(watcher->reply());
            });
}

} // namespace wordlark::wayland
