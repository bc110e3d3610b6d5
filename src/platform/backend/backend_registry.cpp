/*
 * Picks the back-end for a session, picks the providers of its keys and windows, has their ports
 * built and words the log line that explains the result. The list of back-ends is the only state,
 * and its order settles each choice where several would do. choose() comes first; its back-end,
 * once known not to be null, goes to build(), while describe() also takes a choice without one.
 * Both work out the keys and windows through providerFor(), so with the same probe the log names
 * the providers that were built.
 */
#include "backend_registry.h"

#include "desktop_probe.h"
#include "port_kit.h"
#include "port_provider.h"

#include <algorithm>

namespace wordlark {

namespace {

constexpr std::string_view anyWaylandBackend = "wayland";

// An empty list gives an empty string; "a" and "b" with ", " give "a, b".
std::string joined(const std::vector<std::string>& items, std::string_view separator)
{
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += separator;
        text += item;
    }
    return text;
}

// Adds a global to the findings once: its name where offered, else marked
// absent.
void addFinding(std::vector<std::string>& found, std::string_view global, bool offered)
{
    // The whole entry is compared, mark included, so a global that several back-ends share is
    // listed once.
    std::string entry = offered ? std::string(global) : std::string(global) + " absent";
    if (std::find(found.begin(), found.end(), entry) == found.end())
        found.push_back(std::move(entry));
}

// The telltales offered; where none is, each marked absent.
void addTelltales(std::vector<std::string>& found, const std::vector<std::string_view>& telltales,
                  const WaylandGlobals& globals)
{
    // One telltale offered is enough to leave out the absent ones: with A offered and B not, only
    // "A" is added; with neither, "A absent" and "B absent".
    const bool anyOffered =
        std::any_of(telltales.begin(), telltales.end(),
                    [&](std::string_view name) { return globals.offers(name); });
    for (std::string_view name : telltales)
        if (!anyOffered || globals.offers(name))
            addFinding(found, name, globals.offers(name));
}

} // namespace

// The registry keeps plain pointers and deletes none of them: the back-ends must not be null and
// must outlive it.
BackendRegistry::BackendRegistry(std::vector<const DesktopBackend*> backends)
    : m_backends(std::move(backends))
{
}

const DesktopBackend* BackendRegistry::find(std::string_view name) const
{
    const auto found =
        std::find_if(m_backends.begin(), m_backends.end(),
                     [&](const DesktopBackend* backend) { return backend->name() == name; });
    return found == m_backends.end() ? nullptr : *found;
}

bool BackendRegistry::accepts(std::string_view requested) const
{
    return requested == anyWaylandBackend || find(requested) != nullptr;
}

std::string BackendRegistry::acceptedNames() const
{
    std::string text(anyWaylandBackend);
    // The last name is joined with " or ", the others with a comma: back-ends a, b and c give
    // "wayland, a, b or c", a single one gives "wayland or a".
    for (std::size_t index = 0; index < m_backends.size(); ++index)
        text += std::string(index + 1 == m_backends.size() ? " or " : ", ") +
                std::string(m_backends[index]->name());
    return text;
}

const DesktopBackend* BackendRegistry::firstApplying(DisplayServer displayServer,
                                                     const DesktopProbe& probe) const
{
    // The display server is compared first, so a back-end of the other one is never asked about
    // the probe.
    for (const DesktopBackend* backend : m_backends)
        if (backend->displayServer() == displayServer && backend->appliesTo(probe))
            return backend;
    return nullptr;
}

// The tests run from the strongest claim to the weakest, and each returns, so their order is the
// rule. The back-end in the result can be null when the list holds none that fits.
BackendRegistry::Choice BackendRegistry::choose(const Session& session,
                                                const DesktopProbe& probe) const
{
    // A back-end named outright is taken without asking whether it applies. Text that names none,
    // other than "wayland", falls through to the automatic choice.
    if (const DesktopBackend* named = find(session.requested))
        return {named, "WORDLARK_PLATFORM=" + std::string(session.requested)};
    // An X11 session's display server is asked nothing of.
    const DesktopBackend* native =
        probe.wayland ? firstApplying(DisplayServer::wayland, probe) : nullptr;
    if (session.requested == anyWaylandBackend) {
        if (!native) {
            // The user insisted on Wayland, so the first Wayland back-end is taken even though
            // none recognised the compositor; this path does not fall back to X11.
            const auto first = std::find_if(
                m_backends.begin(), m_backends.end(), [](const DesktopBackend* backend) {
                    return backend->displayServer() == DisplayServer::wayland;
                });
            native = first == m_backends.end() ? nullptr : *first;
        }
        return {native, "WORDLARK_PLATFORM=wayland"};
    }
    // Shared by the three cases below that end on X11: an X11 session, no Wayland back-end that
    // applies, and a Qt platform other than Wayland.
    const DesktopBackend* x11 = firstApplying(DisplayServer::x11, probe);
    if (session.displayServer == DisplayServer::x11)
        return {x11, "x11 session"};
    if (!native)
        return {x11, probe.wayland ? "no back-end for this compositor"
                                   : "no wayland compositor answered"};
    // The prefix test lets variants such as "wayland-egl" keep the native back-end, while "xcb"
    // moves the ports to X11 along with Qt.
    if (!session.qtPlatform.empty() && !session.qtPlatform.starts_with("wayland"))
        return {x11, "QT_QPA_PLATFORM=" + std::string(session.qtPlatform)};
    // The empty reason means the probe alone decided; describe() then leaves it out.
    return {native, {}};
}

// The member pointer lets keys and windows share one search. If the chosen back-end's own provider
// is not offered but another Wayland back-end's is, the other one wins. The result is null only
// when neither the Wayland back-ends nor the chosen one bring a provider.
const PortProvider* BackendRegistry::providerFor(Way way, const DesktopBackend& chosen,
                                                 const DesktopProbe& probe) const
{
    const PortProvider* first = nullptr;
    for (const DesktopBackend* backend : m_backends) {
        const PortProvider* provider =
            backend->displayServer() == DisplayServer::wayland ? (backend->*way)() : nullptr;
        if (!provider)
            continue;
        if (provider->offeredBy(probe))
            return provider;
        // Remembered as the last resort, used when nothing is offered and the chosen back-end has
        // no provider of its own.
        if (!first)
            first = provider;
    }
    // Nothing offered: a back-end the user named on a compositor that is not
    // its own keeps its way, which tells it cannot serve.
    if (const PortProvider* own = (chosen.*way)())
        return own;
    return first;
}

const PortProvider* BackendRegistry::keysFor(const DesktopBackend& chosen,
                                             const DesktopProbe& probe) const
{
    return providerFor(&DesktopBackend::keys, chosen, probe);
}

const PortProvider* BackendRegistry::windowsFor(const DesktopBackend& chosen,
                                                const DesktopProbe& probe) const
{
    return providerFor(&DesktopBackend::windows, chosen, probe);
}

bool BackendRegistry::build(const DesktopBackend& chosen, const DesktopProbe& probe,
                            PortKit& kit) const
{
    if (chosen.displayServer() == DisplayServer::wayland) {
        // The braces fix the order, windows before keys, and a null provider is skipped.
        for (const PortProvider* provider : {windowsFor(chosen, probe), keysFor(chosen, probe)})
            if (provider)
                provider->build(kit);
    }
    return chosen.build(kit);
}

void BackendRegistry::describeWay(Way way, const DesktopBackend& chosen, const DesktopProbe& probe,
                                  std::vector<std::string>& found) const
{
    const PortProvider* picked = providerFor(way, chosen, probe);
    const bool pickedOffered = picked && picked->offeredBy(probe);
    // The ways ahead of the one picked were not offered; where none was,
    // none of them.
    for (const DesktopBackend* backend : m_backends) {
        // X11 back-ends count as having no provider, as in providerFor(), so both walk the same
        // candidates.
        const PortProvider* provider =
            backend->displayServer() == DisplayServer::wayland ? (backend->*way)() : nullptr;
        // Back-ends after an offered pick had no part in the choice, so the walk stops here. With
        // no offered pick it runs to the end and lists the others as absent.
        if (provider == picked && pickedOffered)
            break;
        if (provider && provider != picked && !provider->global.empty())
            addFinding(found, provider->global, false);
    }
    // The pick goes last, after those passed over. The probe must hold Wayland globals here;
    // describe() checks that before calling.
    if (picked && !picked->global.empty())
        addFinding(found, picked->global, probe.wayland->offers(picked->global));
}

std::string BackendRegistry::describe(const Choice& choice, const DesktopProbe& probe) const
{
    if (!choice.backend)
        return "platform: none";
    const DesktopBackend& chosen = *choice.backend;
    std::vector<std::string> parts;
    if (!choice.reason.empty())
        parts.push_back(choice.reason);
    if (probe.wayland) {
        std::vector<std::string> found;
        if (chosen.displayServer() == DisplayServer::wayland) {
            addTelltales(found, chosen.telltales(), *probe.wayland);
            describeWay(&DesktopBackend::keys, chosen, probe, found);
            describeWay(&DesktopBackend::windows, chosen, probe, found);
        } else {
            // On X11 the telltales of all Wayland back-ends are gathered, so the log shows what
            // the compositor offered or lacked when none of them was used.
            std::vector<std::string_view> telltales;
            for (const DesktopBackend* backend : m_backends)
                if (backend->displayServer() == DisplayServer::wayland)
                    for (std::string_view name : backend->telltales())
                        telltales.push_back(name);
            addTelltales(found, telltales, *probe.wayland);
        }
        if (!found.empty())
            parts.push_back("wayland: " + joined(found, ", "));
    }
    // Outside the probe check above, because a Wayland back-end can be forced where no compositor
    // answered, and its keys and windows are still worth naming.
    if (chosen.displayServer() == DisplayServer::wayland) {
        const PortProvider* keys = keysFor(chosen, probe);
        const PortProvider* windows = windowsFor(chosen, probe);
        parts.push_back("keys: " + std::string(keys ? keys->name : "none") +
                        ", windows: " + std::string(windows ? windows->name : "none"));
    }
    // An X11 session without Wayland globals, on a back-end called x11, reads "platform: x11 (x11
    // session)".
    return "platform: " + std::string(chosen.name()) + " (" + joined(parts, "; ") + ")";
}

} // namespace wordlark
