// tapkitchen: the command line (play, script, screenshot). Filled in by the app layer.
int main() { return 0; }
