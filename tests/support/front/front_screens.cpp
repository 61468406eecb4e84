// The test programs run play without the program's entry: the front end's
// screens are installed before any case runs, as the entry does at start-up.

#include "front/screens.hpp"

namespace support {

namespace {

[[maybe_unused]] const bool installed = [] {
    front_end::install_screens();
    return true;
}();

}  // namespace

}  // namespace support
