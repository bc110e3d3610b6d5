#include "qt_main_queue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace wordlark {

void QtMainQueue::post(std::function<void()> task)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr)
        return; // no event loop left to run it
    QMetaObject::invokeMethod(application, std::move(task), Qt::QueuedConnection);
}

} // namespace wordlark
