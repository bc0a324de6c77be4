#pragma once
// What the editor pages ask of the plugin's file while one is open, and how
// they learn that it was opened, read again or written.

#include <string>

class PluginFile;

class BindingListener {
public:
    virtual void PluginFileChanged() = 0;

protected:
    ~BindingListener() = default;
};

class PluginBindings {
public:
    // Nothing while no file is open.
    virtual const PluginFile* OpenFile() const = 0;
    // What `section`, about to be appended, clashes with in the file or
    // earlier in the result pane; empty when nothing, or no file is open.
    virtual std::string ClashOf(const std::string& section) const = 0;
    // `listener` hears of every change from now on, for the program's life.
    virtual void Listen(BindingListener& listener) = 0;

protected:
    ~PluginBindings() = default;
};
