#include "support/HostFolderSandbox.h"

// The value controls' menus are windows that keep their state files as they hide.
namespace {
const bool kValuesDataFolders = kwtest::RedirectDataFoldersFirst("values");
} // namespace
