// What the registration tool does, apart from its dialog: the two plugin libraries beside the
// tool, their installation into (and removal from) the user's GStreamer plugin folder, the check
// that GStreamer itself is there, and the registration and unregistration sequences with their
// messages. QtCore only.
#pragma once

#include <QString>

namespace reelhouse {

// In the order the tool handles them.
enum class FilterLibrary { WavDest, Panswap };

// "WavDest.so" or "Panswap.so".
QString LibraryFileName(FilterLibrary library);

// The folder GStreamer searches for a user's own plugins: $XDG_DATA_HOME/gstreamer-1.0/plugins,
// or ~/.local/share/gstreamer-1.0/plugins when XDG_DATA_HOME is unset or empty.
QString UserPluginFolder();

// The GStreamer core library the plugins need; the runtime check loads it.
inline const QString kGStreamerRuntime = QStringLiteral("libgstreamer-1.0.so.0");

class Enrollment {
public:
    Enrollment(QString toolFolder, QString pluginFolder,
               QString runtimeLibrary = kGStreamerRuntime);

    QString libraryPath(FilterLibrary library) const;   // beside the tool
    QString installedPath(FilterLibrary library) const; // in the plugin folder

    bool runtimeAvailable() const;
    bool libraryExists(FilterLibrary library) const;
    // Copies the library into the plugin folder, replacing an earlier copy by an atomic rename so
    // that a program that has the old one loaded is not disturbed.
    bool install(FilterLibrary library) const;
    // Removes the installed copy; a library that is not installed counts as removed.
    bool uninstall(FilterLibrary library) const;

    QString runtimeLibrary() const { return runtime; }

private:
    QString toolFolder;
    QString pluginFolder;
    QString runtime;
};

// The register button's sequence: runtime check, confirmation, both libraries present, then
// WavDest and Panswap installed, each result reported.
void RunRegistration(const Enrollment& enrollment);

// The unregister button's sequence: both libraries present, then WavDest and Panswap removed,
// each result reported.
void RunUnregistration(const Enrollment& enrollment);

// The dialog's texts.
QString EnrollerTitle();
QString EnrollerExplanation();
QString RegisterButtonText();
QString UnregisterButtonText();
QString CancelButtonText();

} // namespace reelhouse
