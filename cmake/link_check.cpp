// Linked with every object of one room (see rooms.cmake); never run.
int main() { return 0; }
