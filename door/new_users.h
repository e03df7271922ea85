#pragma once
// The users waiting for validation.

namespace wn {
struct Door;

void list_new_users(Door& d);

}  // namespace wn
