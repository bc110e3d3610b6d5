#pragma once

#include <QObject>
#include <functional>

namespace wordlark {

// Runs an update once on the next turn of the event loop, however often it
// is asked for before then. Models announce a change before they store it,
// so a view reads them on the next turn, once the change is done.
class DeferredUpdate {
public:
    DeferredUpdate(QObject* context, std::function<void()> update);

    void schedule();

private:
    QObject* m_context;
    std::function<void()> m_update;
    bool m_pending = false;
};

} // namespace wordlark
