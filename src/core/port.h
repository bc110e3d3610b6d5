#pragma once

namespace wordlark {

// Base of the small capabilities core needs of the desktop. Production installs
// the X11/Qt implementations into Platform at start-up; tests install fakes.
class Port {
public:
    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    virtual ~Port() = default;
};

} // namespace wordlark
