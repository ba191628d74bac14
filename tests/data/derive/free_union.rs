union Bits<T: Copy> {
    a: T,
    b: u64,
}
