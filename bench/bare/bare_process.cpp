// The bare C++ process that a scripted session is measured against: started, loaded
// with the C++ runtime, and ended, doing nothing.
int main() {
  return 0;
}
