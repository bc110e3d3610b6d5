/*
 * Asks Fcitx's controller over D-Bus for the current input method and for the current group's
 * methods, and turns both into one set of sources. read starts two branches that share one
 * Reading; the branch that finishes last builds the result, or reports none if either failed. It
 * also stores the current method in m_current, which select compares against, so whether select
 * sends anything depends on the last completed read or selection.
 */
#include "fcitx_input_source.h"

#include "latin_layouts.h"
#include "quick_call.h"

#include <QDBusArgument>
#include <memory>
#include <string_view>

namespace wordlark::input_method {

namespace {

constexpr const char* controllerPath = "/controller";
constexpr const char* controllerInterface = "org.fcitx.Fcitx.Controller1";
constexpr std::string_view keyboardPrefix = "keyboard-";

QDBusMessage controllerCall(const char* method)
{
    return QDBusMessage::createMethodCall(FcitxInputSource::serviceName, controllerPath,
                                          controllerInterface, method);
}

// None covers a failed call, an empty reply and a first value that is not a string; an empty
// string still counts as a value.
std::optional<QString> stringIn(const Reply& reply)
{
    if (!reply || reply->isEmpty() || reply->first().typeId() != QMetaType::QString)
        return std::nullopt;
    return reply->first().toString();
}

// The group's input methods from InputMethodGroupInfo's reply: the group's
// default layout, then (input method, layout) pairs.
std::optional<std::vector<QString>> methodsIn(const Reply& reply)
{
    if (!reply || reply->size() != 2 || !reply->at(1).canConvert<QDBusArgument>())
        return std::nullopt;
    const auto items = qvariant_cast<QDBusArgument>(reply->at(1));
    // Checked before extraction, since the loop below takes exactly two strings from each
    // structure.
    if (items.currentSignature() != "a(ss)")
        return std::nullopt;
    std::vector<QString> methods;
    items.beginArray();
    while (!items.atEnd()) {
        QString name;
        QString layout;
        items.beginStructure();
        items >> name >> layout;
        items.endStructure();
        if (!name.isEmpty())
            methods.push_back(name);
    }
    items.endArray();
    return methods;
}

} // namespace

FcitxInputSource::FcitxInputSource(QDBusConnection bus, xkb::LatinLayouts& layouts)
    : m_bus(std::move(bus)), m_layouts(layouts)
{
}

Subscription FcitxInputSource::read(std::function<void(const std::optional<Sources>&)> done)
{
    // The current method and the group's methods are asked side by side.
    struct Reading {
        std::function<void(const std::optional<Sources>&)> done;
        // The group branch makes two calls one after the other but counts once, as finish runs at
        // its end or where it breaks off.
        int waiting = 2;
        bool failed = false;
        std::optional<QString> current;
        std::vector<QString> methods;
    };
    const auto reading = std::make_shared<Reading>();
    reading->done = std::move(done);
    const auto finish = [this, reading] {
        if (--reading->waiting > 0 || !reading->done)
            return;
        // Taken out before the call, so the callback runs at most once and stays alive even if it
        // cancels its own subscription.
        const auto done = std::exchange(reading->done, nullptr);
        if (reading->failed) {
            done(std::nullopt);
            return;
        }
        Sources sources;
        // Empty before any window has used Fcitx.
        if (reading->current && !reading->current->isEmpty())
            sources.current = reading->current->toStdString();
        // Set on success alone: a failed or cancelled read keeps the former value, and a read
        // without a current method clears it.
        m_current = sources.current;
        for (const QString& method : reading->methods) {
            SourceId id = method.toStdString();
            const bool ascii = isAsciiCapable(id);
            sources.enabled.push_back({std::move(id), ascii, true});
        }
        done(sources);
    };
    callAsync(m_bus, controllerCall("CurrentInputMethod"), &m_calls,
              [reading, finish](const Reply& reply) {
                  reading->current = stringIn(reply);
                  // A reply that holds no string leaves the current method unset without failing
                  // the read.
                  reading->failed = reading->failed || !reply;
                  finish();
              });
    callAsync(m_bus, controllerCall("CurrentInputMethodGroup"), &m_calls,
              [this, reading, finish](const Reply& reply) {
                  const auto group = stringIn(reply);
                  if (!group) {
                      reading->failed = true;
                      finish();
                      return;
                  }
                  callAsync(m_bus, controllerCall("InputMethodGroupInfo") << *group, &m_calls,
                            [reading, finish](const Reply& info) {
                                const auto methods = methodsIn(info);
                                reading->failed = reading->failed || !methods;
                                if (methods)
                                    reading->methods = *methods;
                                finish();
                            });
              });
    // Holds the reading weakly: the outstanding callbacks keep it alive, and clearing done makes a
    // later finish return without a result.
    return Subscription([weakReading = std::weak_ptr<Reading>(reading)] {
        if (const auto reading = weakReading.lock())
            reading->done = nullptr;
    });
}

bool FcitxInputSource::isAsciiCapable(const SourceId& source) const
{
    if (!source.starts_with(keyboardPrefix))
        return false;
    // Layout names hold no dash; variant names may ("alt-intl").
    const std::string_view rest = std::string_view(source).substr(keyboardPrefix.size());
    // Split at the first dash: "keyboard-us-alt-intl" gives layout "us" and variant "alt-intl",
    // while "keyboard-us" has no variant.
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos)
        return m_layouts.isLatin(rest);
    return m_layouts.isLatin(rest.substr(0, dash), rest.substr(dash + 1));
}

void FcitxInputSource::select(const SourceId& source)
{
    if (m_current == source)
        return;
    // Recorded without a reply, so selecting the same source again sends nothing until a read or
    // another selection changes it.
    m_current = source;
    callWithoutWaiting(m_bus, controllerCall("SetCurrentIM") << QString::fromStdString(source));
}

} // namespace wordlark::input_method
