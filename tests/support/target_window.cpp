// A window for the X11 and end-to-end tests to paste into: one plain text
// field that has the keyboard focus. It reports through files so that a test
// can read them while its own event loop keeps serving the clipboard:
//   --text FILE    the field's whole text, rewritten (atomically) on every change
//   --ready FILE   the window id in decimal, once the window is on screen
//   --events FILE  one line per key press (modifiers aside), text change and change of the
//                  keyboard focus with the time in nanoseconds on the monotonic clock
//                  ("key 123", "text 456", "focus-in 789", "focus-out 790")
//   --class NAME   the class half of WM_CLASS, and the app_id under Wayland
//   --title TEXT   the window title

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QWindow>
#include <chrono>
#include <cstdio>

namespace {

long long monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeWhole(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

class EventLog {
public:
    explicit EventLog(const QString& path) : m_file(path)
    {
        if (!path.isEmpty())
            m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    }

    void add(const char* kind)
    {
        if (m_file.isOpen())
            m_file.write(QByteArray(kind) + ' ' + QByteArray::number(monotonicNanoseconds()) +
                         '\n');
    }

private:
    QFile m_file;
};

bool isModifier(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

// Notes key presses (other than modifiers) before the field handles them, the window gaining and
// losing the keyboard, and the window id once the window is exposed.
class Observer final : public QObject {
public:
    Observer(EventLog& log, QString readyPath) : m_log(log), m_readyPath(std::move(readyPath)) {}

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Once per key: the window gets it first, then hands it to the field.
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(object) != nullptr &&
            !isModifier(static_cast<QKeyEvent*>(event)->key()))
            m_log.add("key");
        // Where the compositor does not say which window has the keyboard, the window does.
        if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
            qobject_cast<QWindow*>(object) != nullptr)
            m_log.add(event->type() == QEvent::FocusIn ? "focus-in" : "focus-out");
        if (event->type() == QEvent::Expose && !m_ready) {
            auto* window = qobject_cast<QWindow*>(object);
            if (window != nullptr && window->isExposed()) {
                m_ready = true;
                writeWhole(m_readyPath, QByteArray::number(window->winId()));
            }
        }
        return false;
    }

private:
    EventLog& m_log;
    QString m_readyPath;
    bool m_ready = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption textOption("text", "", "file");
    const QCommandLineOption readyOption("ready", "", "file");
    const QCommandLineOption eventsOption("events", "", "file");
    const QCommandLineOption classOption("class", "", "name", "WordlarkTarget");
    const QCommandLineOption titleOption("title", "", "text", "Wordlark target");
    parser.addOptions({textOption, readyOption, eventsOption, classOption, titleOption});
    parser.process(application);

    // Qt takes the class half of WM_CLASS from the application name, and the
    // Wayland app_id from the desktop file name.
    QCoreApplication::setApplicationName(parser.value(classOption));
    QGuiApplication::setDesktopFileName(parser.value(classOption));

    EventLog log(parser.value(eventsOption));
    const QString textPath = parser.value(textOption);
    writeWhole(textPath, {});

    QPlainTextEdit field;
    field.setWindowTitle(parser.value(titleOption));
    field.resize(400, 200);
    QObject::connect(&field, &QPlainTextEdit::textChanged, [&] {
        log.add("text");
        writeWhole(textPath, field.toPlainText().toUtf8());
    });

    Observer observer(log, parser.value(readyOption));
    application.installEventFilter(&observer);
    field.show();
    field.setFocus();
    return application.exec();
}
