struct S {
    a: Vec<u8,
}
