//! `#[derive(Tetherable)]` for the lifetime-free and the covariant forms,
//! written the usual way with syn and quote, for the benches to compare
//! against: for the items they use it writes the same tokens as the C++
//! derive.
extern crate proc_macro;

use proc_macro2::TokenStream;
use quote::quote;
use syn::{parse_macro_input, DeriveInput, GenericParam};

#[proc_macro_derive(Tetherable, attributes(tether))]
pub fn tetherable_derive(input: proc_macro::TokenStream) -> proc_macro::TokenStream {
    let input = parse_macro_input!(input as DeriveInput);
    match expand(&input) {
        Ok(tokens) => tokens.into(),
        Err(error) => error.to_compile_error().into(),
    }
}

fn expand(input: &DeriveInput) -> syn::Result<TokenStream> {
    let name = &input.ident;
    let mut lifetimes = 0;
    let mut params = Vec::new();
    let mut args = Vec::new();
    for param in &input.generics.params {
        match param {
            GenericParam::Lifetime(_) => lifetimes += 1,
            GenericParam::Type(ty) => {
                let mut ty = ty.clone();
                ty.attrs.clear();
                ty.eq_token = None;
                ty.default = None;
                args.push(ty.ident.clone());
                params.push(ty);
            }
            GenericParam::Const(_) => {}
        }
    }
    if lifetimes > 1 {
        return Err(syn::Error::new_spanned(
            &input.generics,
            "derive(Tetherable) cannot have multiple lifetime parameters",
        ));
    }
    let header = quote! {
        unsafe impl<'a, #(#params),*> tether::Tetherable<'a>
    };
    if lifetimes == 0 {
        return Ok(quote! {
            #header for #name<#(#args),*> where #(#args: 'static,)* Self: Sized {
                type Output = Self;
                #[inline]
                fn transform(&self) -> &Self::Output {
                    self
                }
                #[inline]
                fn transform_owned(self) -> Self::Output {
                    self
                }
                #[inline]
                unsafe fn make(this: Self::Output) -> Self {
                    this
                }
                #[inline]
                fn transform_mut<F>(&'a mut self, f: F) where F: 'static + for<'b> FnOnce(&'b mut Self::Output) {
                    f(self)
                }
            }
        });
    }
    Ok(quote! {
        #header for #name<'static, #(#args),*> where #(#args: 'static,)* {
            type Output = #name<'a, #(#args),*>;
            #[inline]
            fn transform(&'a self) -> &'a Self::Output {
                self
            }
            #[inline]
            fn transform_owned(self) -> Self::Output {
                self
            }
            #[inline]
            unsafe fn make(this: Self::Output) -> Self {
                use core::{mem, ptr};
                debug_assert!(mem::size_of::<Self::Output>() == mem::size_of::<Self>());
                let ptr: *const Self = (&this as *const Self::Output).cast();
                #[allow(forgetting_copy_types, clippy::forget_copy, clippy::forget_non_drop)]
                mem::forget(this);
                ptr::read(ptr)
            }
            #[inline]
            fn transform_mut<F>(&'a mut self, f: F) where F: 'static + for<'b> FnOnce(&'b mut Self::Output) {
                unsafe {
                    f(core::mem::transmute::<&'a mut Self, &'a mut Self::Output>(self))
                }
            }
        }
    })
}
