#[tether(prove_covariance_manually)]
enum try<'x, async, dyn> {
    await(&'x async, Vec<dyn>),
    dyn { async: async, try: &'x dyn::try },
}
