/*
 * Checks that posted tasks wait until Qt delivers its posted events, and then run in order;
 * sendPostedEvents() takes the place of a running event loop.
 */
#include "qt_main_queue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <vector>

namespace wordlark {
namespace {

TEST(QtMainQueueTest, TasksRunOnALaterTurnInTheOrderTheyWerePosted)
{
    QtMainQueue queue;
    std::vector<int> runs;
    for (int task = 1; task <= 3; ++task)
        queue.post([&runs, task] { runs.push_back(task); });
    EXPECT_TRUE(runs.empty()) << "a task ran inside post()";

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3}));
}

TEST(QtMainQueueTest, ATaskPostedByATaskRunsAfterIt)
{
    QtMainQueue queue;
    std::vector<int> runs;
    queue.post([&] {
        // Posted before 1 is recorded, so a queue that ran tasks inside post() would give 2, 1.
        queue.post([&] { runs.push_back(2); });
        runs.push_back(1);
    });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace wordlark
