# Runs a libFuzzer target for a bounded time on a fresh copy of its seed corpus,
# so that the corpus in the source tree never changes.
# -DFUZZER=<executable> -DCORPUS=<seed folder> -DWORK=<scratch folder> -DSECONDS=<n> [-DDICT=<dictionary>]
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${CORPUS}/ DESTINATION ${WORK})
set(dictionary)
if(DICT)
  set(dictionary -dict=${DICT})
endif()
execute_process(COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -print_final_stats=1 ${dictionary} ${WORK}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result})")
endif()
