#pragma once

#include <string_view>

namespace boards {

// One line of the server's log on standard error (the process manager's journal keeps the time). Never
// given a key, a signature, a nonce or a body.
void registrar(std::string_view linea);

} // namespace boards
