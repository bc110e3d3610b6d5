#include "qt_main_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace wordlark {

void QtMainQueue::post(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return; // no event loop left to run it
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

Subscription QtMainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task)
{
    if (QCoreApplication::instance() == nullptr)
        return {};
    // The timer is the task's owner: it goes once the task has run, or with
    // the subscription, whichever comes first.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, task = std::move(task)] {
        timer->deleteLater();
        task();
    });
    timer->start(delay);
    return Subscription([guard = QPointer<QTimer>(timer)] {
        if (guard) {
            guard->stop();
            guard->deleteLater();
        }
    });
}

} // namespace wordlark
