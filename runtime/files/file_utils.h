// File services: text files of undeclared encoding, and paths and file
// services (stored names with placeholders, tests, copies, clean-up).
#pragma once

#include "runtime/files/file_utils_paths.h"
#include "runtime/files/file_utils_textfiles.h"
