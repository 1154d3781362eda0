#pragma once

#include "core/result.h"
#include "device/scaling.h"
#include "station/station.h"

#include <QSizeF>
#include <QStringList>

#include <functional>

namespace tarvo {

// Where the update program finds the station's program folder.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Empties the clipboard and puts the text on it.
    virtual void setText(const QString& text) = 0;
};

// What the "Utilities" panel of the options screen does after an entry.
enum class UtilityOutcome {
    Stay,         // cancelled, or failed: the panel stays as it is
    PanelDone,    // hide the panel and enable the menu list and its "OK"
    CloseOptions, // close the options screen with "Utilities" as its choice
    EndStation,   // close the options screen and end the station
};

// The entries of the "Utilities" panel, by their index (-1: none selected).
enum UtilityEntry : int {
    LatestVersionEntry = 0,
    DeleteTempFilesEntry = 1,
    DesktopModeEntry = 2,
};

// The panel's entries; the last one names the switch the DESKTOP mode offers.
QStringList loadList(bool desktopMode);

// "Latest Version Update": asks, then runs util_latestVersionUpdate.
UtilityOutcome confirmLatestVersionUpdate(Station& station, Clipboard& clipboard);
// "Delete All Temp Files": asks, then runs util_DeleteLocalFiles.
UtilityOutcome confirmDeleteTempFiles(Station& station);

// Starts the update program that the host placed in its data folder, but
// only a private copy whose signature the station's own key confirms. When
// it runs, the program folder is on the clipboard and the station ends.
UtilityOutcome util_latestVersionUpdate(Station& station, Clipboard& clipboard);

using FileDeleter = std::function<Result<void>(const QString& path)>;
// Deletes the order working files in the program folder, stopping at the
// first one that cannot be deleted.
void util_DeleteLocalFiles(Station& station, const FileDeleter& deleteFile = {});

// Asks, then switches DESKTOP mode: the marker file and the scaling target.
// True when the mode changed; the caller rescales the main screen.
bool switchDesktopMode(Station& station, device::ModuleResize& module, QSizeF display);

} // namespace tarvo
