// Linked with every object of one layer's library and nothing but the layers below it: a
// symbol the layer uses that only a layer above defines leaves the link undefined, and the
// build fails. It does nothing when run.
int main() {
    return 0;
}
