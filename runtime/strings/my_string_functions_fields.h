// Tab-separated fields, string-list routines, number formats and number lists.
#pragma once
