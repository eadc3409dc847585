#pragma once
// The home library's set-up of the screens it shows in the frame: each file
// below registers the routes (core/routes.h) of the pages built on one
// library (reader_link.cpp for the reader's); linkHome runs them all.
#include <QString>

namespace tarvene {

void linkReaderScreens();
void linkHomeToSearch();
void linkModuleScreens();

}  // namespace tarvene
