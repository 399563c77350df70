// Load and unload of the package: its units keep no state of their own, so
// there is nothing to start or stop.
