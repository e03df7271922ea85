#pragma once
// Heap strings: a std::string stands for the pointer to a block of length + 1
// bytes (an empty string for a null pointer), with the same cuts. The process
// heap never runs short on Linux, so no out-of-heap warning is written.

#include <string>
#include <string_view>

namespace wn {

void savestr(std::string& p, std::string_view text);             // at most 255
void append_heap_string(std::string& p, std::string_view text);  // text cut to 128
void free_heap_string(std::string& p);

}  // namespace wn
