// Placeholder for a library whose sources are all platform-specific.
