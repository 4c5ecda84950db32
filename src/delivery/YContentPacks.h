#pragma once

#include "core/text/YString.h"
#include "installer/YProgressReporter.h"

class YDelivery;
class YLargeResourceLibrary;
class YPresetManager;
class YXMLItem;

// Content packs of the maker's instruments: Gullwick drum packs (".ygullwickpack") and Fennmoor
// product addons (".yproduct"), both large resource libraries. Each installation records what it
// wrote in an install description in the install log folder, which the addon removal reads.
//
// Every path a pack or a description names is confined below the folder it belongs to: a path
// that is absolute, names a drive or climbs with ".." is refused before anything is written.

// The install log folder "InstalledProducts" in the maker's user data folder, created when missing.
YString GetInstallLogPath();

// Writes the folders ("dir") and packed files ("file") that the definition item lists below the
// destination: the library's root when definition is null. Every folder and file written is
// appended to the description (when not null) and the byte and file totals are added to "size"
// and "count" of the description and of every item above it. With merge set, a ".presets" file
// that already exists is merged into instead of replaced. Each packed file is read to its end and
// must yield exactly its "filesize"; a short or long one throws, so no file is silently cut.
void ExtractPack(YLargeResourceLibrary& library, const YString& destination, YProgressReporter reporter,
                 YXMLItem* definition, YXMLItem* description, bool merge);

// Throws the refusal of a pack entry whose path leads outside its folder.
[[noreturn]] void ThrowPackEntryOutside(const YString& relative);

// Whether every "dir" and "file" path of the definition item stays below a destination folder;
// the first path that does not is returned in refused.
bool IsPackConfined(YXMLItem& definition, YString& refused);

// --- Gullwick ---

// The factory folder of "GullwickConfig.xml" ("Path", normalised), else the parent of the
// program-files folder joined with "Gullwick".
YString GetGullwickFactoryPath();
YString GetDefaultGullwickFactoryPath();
// Stores the normalised folder as "Path", keeping everything else the file held.
void SetGullwickFactoryPath(const YString& folder);
// Tests the pack against "<pack>.md5" when that exists (size, then MD5 of the whole file),
// extracts all of it into the factory folder and saves "<pack file name>.xml" in the install log
// folder. Every failure is rethrown as "Error installing pack '{0}'.\n\n{1}".
void InstallGullwickPack(YProgressReporter reporter, const YString& packPath, const YString& addonName);

// Returns when a sample root is set; otherwise asks the user for one through the parent and saves
// the global GUI settings. Throws "Sample root folder needs to be specified first." without one.
void EnsureSampleRoot(YDelivery& parent);

// --- Fennmoor ---

// A product id usable as a folder and file name: not empty, no separator, no drive, not "." or
// "..". Ids from packs and install descriptions pass through it before they name a folder.
bool IsPlainPluginID(const YString& id);
// The folder of the product's devices in the maker's user data folder ("FennmoorInstruments",
// "Tovarine Quorrel/ActivePresets", else the id followed by "Devices"); copied from the all-users
// folder when only that exists; empty when missing and create is clear. An id that is not plain
// throws.
YString GetFennmoorAddonFolder(const YString& pluginId, bool create);
// Installs a product file: merges its "Presets" into the product's preset file, extracts its
// "Devices" into the devices folder (merging existing preset files) and its "Samples" below the
// sample root, and saves "<product file name>.xml" in the install log folder. Failures throw.
void InstallFennmoorProduct(YDelivery& parent, YPresetManager* presetManager, const YString& path,
                            YProgressReporter& reporter, const YString& addonName);
