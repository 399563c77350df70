// Character kinds, case mapping and code-page conversion of text buffers.
#pragma once
