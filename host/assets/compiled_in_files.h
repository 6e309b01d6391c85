// The table compiled into this executable (written by agrolik-embed at build
// time) and the request handler bound to it.
#pragma once

#include <string_view>

#include "assets/embedded_file.h"
#include "assets/request_handler.h"

namespace agrolik {

const EmbeddedFileTable& compiledInFiles();

inline Response answer(std::string_view url, std::string_view origin) {
  return answer(compiledInFiles(), url, origin);
}

}  // namespace agrolik
