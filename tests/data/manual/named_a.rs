#[tether(prove_covariance_manually)]
pub enum Named<'a, T: 'a + From<&'a str>>
where
    Self: Send,
{
    Text(&'a str),
    Value(T),
}
