#pragma once

#include <dirent.h>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace wordlark {

// Owns a file descriptor (negative: none) and closes it when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : m_descriptor(descriptor) {}
    ~FileDescriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            FileDescriptor old(std::exchange(m_descriptor, std::exchange(other.m_descriptor, -1)));
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool valid() const { return m_descriptor >= 0; }
    int get() const { return m_descriptor; }

    // Closes now and tells whether the last writes made it. Linux releases
    // the descriptor even when close fails, so it is never retried.
    bool close()
    {
        const int descriptor = std::exchange(m_descriptor, -1);
        return descriptor >= 0 && ::close(descriptor) == 0;
    }

private:
    int m_descriptor;
};

// Owns a directory stream (null: none) and closes it when it goes.
class DirectoryStream {
public:
    explicit DirectoryStream(const std::filesystem::path& folder)
        : m_stream(::opendir(folder.c_str()))
    {
    }
    ~DirectoryStream()
    {
        if (m_stream != nullptr)
            ::closedir(m_stream);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;

    DIR* get() const { return m_stream; }

private:
    DIR* m_stream;
};

} // namespace wordlark
