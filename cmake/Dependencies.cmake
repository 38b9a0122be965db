# Finds the libraries that kiv calls.
