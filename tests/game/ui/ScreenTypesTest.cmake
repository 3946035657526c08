# A screen is named by its class: opening it by the class compiles; a misspelt class or a
# text name does not, and the compiler names what is wrong.
#   cmake -DCXX=<compiler> -DSRC=<src folder> -DGEN=<generated folder> -DWORK=<scratch> -P ScreenTypesTest.cmake
file(REMOVE_RECURSE ${WORK})
function(snippet expect_ok what body)
  set(f ${WORK}/${what}.cpp)
  file(WRITE ${f} "#include \"game/screens/menu/ShopUI_UIView.h\"\n#include \"game/ui/UIManager.h\"\n\nvoid Open()\n{\n    ${body}\n}\n")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SRC} -I${GEN} -I${GEN}/ui ${f}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${what}: a typed open does not compile:\n${err}")
  elseif(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "${what}: compiled, but must not: ${body}")
  elseif(NOT expect_ok AND NOT err MATCHES "${ARGN}")
    message(FATAL_ERROR "${what}: failed for another reason than ${ARGN}:\n${err}")
  endif()
endfunction()

snippet(TRUE typed "UIManager::Instance().OpenUI<ShopUI_UIView>(); UIManager::Instance().CloseUI<ShopUI_UIView>();")
snippet(FALSE misspelt "UIManager::Instance().OpenUI<ShopUl_UIView>();" "ShopUl_UIView")
snippet(FALSE by_name "UIManager::Instance().OpenUI(std::string(\"ShopUI_UIView\"));" "OpenUI")
snippet(FALSE close_by_name "UIManager::Instance().CloseUI(std::string(\"ShopUI_UIView\"));" "CloseUI")
