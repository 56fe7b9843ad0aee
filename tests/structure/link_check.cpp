// The program of a link check: it is linked with every object of one layer's library and the
// libraries of the layers that one may use, so that the link itself is the check.
int main() {
  return 0;
}
