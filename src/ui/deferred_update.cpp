/*
 * Collapses any number of schedule() calls made before the next event loop turn into one run of
 * the stored update.
 */
#include "deferred_update.h"

#include <QTimer>

namespace wordlark {

DeferredUpdate::DeferredUpdate(QObject* context, std::function<void()> update)
    : m_context(context), m_update(std::move(update))
{
}

void DeferredUpdate::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, m_context, [this] {
        // Cleared first, so a schedule() made inside the update queues another run.
        m_pending = false;
        m_update();
    });
}

} // namespace wordlark
