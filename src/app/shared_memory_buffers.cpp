#include "shared_memory_buffers.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <utility>

namespace wordlark {

namespace {

constexpr const char* variable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

QtMessageHandler forwardedHandler = nullptr;

// Qt says that it found no buffer integration named "none", and which ones
// there are: it was asked for none.
void dropChoiceWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg &&
        (message.startsWith(QLatin1String("Failed to load client buffer integration")) ||
         message.startsWith(QLatin1String("Available client buffer integrations"))))
        return;
    if (forwardedHandler != nullptr)
        forwardedHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

SharedMemoryBuffers::SharedMemoryBuffers(bool wanted)
    : m_inEnvironment(wanted && !qEnvironmentVariableIsSet(variable))
{
    if (m_inEnvironment)
        qputenv(variable, "none");
}

SharedMemoryBuffers::~SharedMemoryBuffers()
{
    if (m_inEnvironment)
        qunsetenv(variable);
}

SharedMemoryBuffers::SharedMemoryBuffers(SharedMemoryBuffers&& other) noexcept
    : m_inEnvironment(std::exchange(other.m_inEnvironment, false))
{
}

SharedMemoryBuffers& SharedMemoryBuffers::operator=(SharedMemoryBuffers&& other) noexcept
{
    if (this != &other) {
        SharedMemoryBuffers old(std::move(*this));
        m_inEnvironment = std::exchange(other.m_inEnvironment, false);
    }
    return *this;
}

bool SharedMemoryBuffers::settle()
{
    const bool wayland = QGuiApplication::platformName() == QLatin1String("wayland");
    if (!m_inEnvironment)
        return wayland && qgetenv(variable) == "none";
    if (wayland) {
        // Asking whether OpenGL may run on other threads has Qt's Wayland
        // platform set up its buffer integration, reading the variable.
        forwardedHandler = qInstallMessageHandler(dropChoiceWarnings);
        QOpenGLContext::supportsThreadedOpenGL();
        qInstallMessageHandler(std::exchange(forwardedHandler, nullptr));
    }
    qunsetenv(variable);
    m_inEnvironment = false;
    return wayland;
}

} // namespace wordlark
