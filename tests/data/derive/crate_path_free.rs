#[tether(crate = tth)]
enum Choice<T> {
    Input(T),
    Output,
}
