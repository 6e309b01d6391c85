/*
 * Builds the executable's one AppContext from literal settings, pointing at the compiled-in file
 * table and the window icon rather than copying them.
 */
#include "app/app_context.h"

#include "assets/compiled_in_files.h"

namespace agrolik {

AppContext makeAppContext() {
  // Designated initialisers must follow the member order of AppContext and WindowSettings, so a
  // new field goes in the same place in both.
  return AppContext{
      .productName = "Agrolik",
      .version = "2.0.0",
      .identifier = "pl.agrolik.kalkulator",
      .window =
          WindowSettings{
              .label = "main",
              .title = "Agrolik 2.0",
              .width = 1280,
              .height = 860,
              .minWidth = 900,
              .minHeight = 600,
              .centred = true,
              .resizable = true,
          },
      .entryDocument = "index.html",
      .files = &compiledInFiles(),
      .windowIcon = &kWindowIcon,
      .shortDescription = "Kalkulator do gry Farmerama",
  };
}

}  // namespace agrolik
