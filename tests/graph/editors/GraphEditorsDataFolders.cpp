#include "support/HostFolderSandbox.h"

// The editors' menus and tool windows keep their state files as they hide.
namespace {
const bool kGraphEditorsDataFolders = kwtest::RedirectDataFoldersFirst("grapheditors");
} // namespace
