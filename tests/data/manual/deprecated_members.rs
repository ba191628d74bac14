#[tether(crate = reexport::tth, prove_covariance_manually)]
enum Event<'x, T> {
    #[deprecated(note = "use Named")]
    Positional(&'x str),
    Named {
        text: &'x str,
        #[deprecated]
        values: Vec<T>,
    },
}
