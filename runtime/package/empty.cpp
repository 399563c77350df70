// The shared library is made of the runtime libraries alone.
