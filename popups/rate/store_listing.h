#pragma once
// The store's page of this application, opened when the in-app review cannot be offered.
//
//   StoreListing::Open();   // <details address><application identifier>
//
// The details address is a build setting (CMake TUG_STORE_DETAILS_ADDRESS); the identifier comes
// from the platform (Os::appInfo()).
#include <string>

namespace tug::Vesk::Rate {

namespace StoreListing {
/// The web address of an app's details page, ending in "id=".
std::string& detailsAddress();
/// detailsAddress() followed by the application identifier.
std::string Url();
/// Opens Url(); false when the system refused it.
bool Open();
}  // namespace StoreListing

}  // namespace tug::Vesk::Rate
