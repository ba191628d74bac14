pub struct async<await, dyn, try: dyn + await>
where
    dyn: try,
{
    async: await,
    await: Vec<dyn>,
    dyn: (dyn, <dyn as try>::async, dyn!()),
    try: &'static dyn::try,
    object: Box<dyn try + async>,
    length: [u8; try::async + async::try + try!(1)],
}
