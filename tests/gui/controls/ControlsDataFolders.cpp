#include "ControlsSupport.h"

// Menus, pop-up pages and the on-screen keyboard are windows that keep their state files as they
// hide: the process's data folders are its own from before the first test.
namespace {
class ControlsDataFolders : public ::testing::Environment {
public:
    void SetUp() override { controlstest::DataRoot(); }
};
const auto* const kControlsDataFolders = ::testing::AddGlobalTestEnvironment(new ControlsDataFolders);
} // namespace
