// Entry points of the runtime package's shared library.
// Start-up and shut-down of the units are wired here as the units arrive.
